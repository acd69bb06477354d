(define (problem x) (:domain d) (:init (at 1.00004 (open)) (at 9 (not (open)))) (:goal (done)))
