(define (problem x) (:domain d) (:init (open) (at 2.0008 (not (open)))) (:goal (done)))
