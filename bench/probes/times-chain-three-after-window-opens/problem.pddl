(define (problem x) (:domain d) (:init (at 1 (open)) (at 4.0009 (not (open)))) (:goal (done)))
