(define (problem x) (:domain d) (:init (open) (at 1.00003 (ready)) (at 1.00057 (not (open)))) (:goal (done)))
