(define (problem x) (:domain d) (:init (open) (at 1 (not (open))) (at 3 (open)) (at 4 (not (open))) (at 6 (open)) (at 9 (not (open)))) (:goal (done)))
