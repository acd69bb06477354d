(define (problem x) (:domain d) (:init (open) (at 1.00004 (ready)) (at 2.9 (not (open)))) (:goal (done)))
