(define (problem x) (:domain d) (:init (open) (at 2 (not (open))) (at 3 (open)) (at 5 (not (open)))) (:goal (done)))
