(define (problem x) (:domain d) (:init (at 3.00007 (open)) (at 9 (not (open)))) (:goal (done)))
