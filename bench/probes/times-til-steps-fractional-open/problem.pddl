(define (problem x) (:domain d) (:init (at 2.4 (open)) (at 9 (not (open)))) (:goal (done)))
