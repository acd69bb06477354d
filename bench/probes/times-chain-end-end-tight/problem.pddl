(define (problem x) (:domain d) (:init (open) (at 2.0006 (not (open)))) (:goal (and (adone) (bdone))))
