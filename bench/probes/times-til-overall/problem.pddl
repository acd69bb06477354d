(define (problem x) (:domain d) (:init  (at 2 (open)) (at 4 (not (open)))) (:goal (done)))
