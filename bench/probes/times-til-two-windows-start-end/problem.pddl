(define (problem x) (:domain d) (:init (at 1 (open)) (at 2 (not (open))) (at 4 (open)) (at 6 (not (open)))) (:goal (done)))
