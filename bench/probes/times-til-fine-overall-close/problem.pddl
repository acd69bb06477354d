(define (problem x) (:domain d) (:init (open) (at 1.00003 (ready)) (at 3.00029 (not (open))) (at 5 (open)) (at 20 (not (open)))) (:goal (done)))
