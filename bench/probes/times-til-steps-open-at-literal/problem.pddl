(define (problem x) (:domain d) (:init (at 2 (open)) (at 9 (not (open)))) (:goal (done)))
