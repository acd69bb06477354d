(define (problem x) (:domain d) (:init (at 1 (open)) (at 3 (not (open))) (at 5 (open)) (at 9 (not (open)))) (:goal (done)))
