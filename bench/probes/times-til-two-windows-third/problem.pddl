(define (problem x) (:domain d) (:init (at 1 (open)) (at 2 (not (open))) (at 3 (open)) (at 3.5 (not (open))) (at 5 (open)) (at 7 (not (open)))) (:goal (done)))
