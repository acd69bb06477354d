(define (problem x) (:domain d) (:init (open) (at 3.0009 (not (open)))) (:goal (done)))
