(define (problem x) (:domain d) (:init  (at 2 (open)) (at 2.5 (not (open))) (at 3 (open)) (at 3.5 (not (open))) (at 5 (open)) (at 7 (not (open)))) (:goal (done)))
