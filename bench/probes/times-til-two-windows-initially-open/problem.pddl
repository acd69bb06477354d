(define (problem x) (:domain d) (:init (open) (at 1 (not (open))) (at 3.5 (open))) (:goal (done)))
