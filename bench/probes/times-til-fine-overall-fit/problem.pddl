(define (problem x) (:domain d) (:init (at 1.00004 (open)) (at 4.00016 (not (open)))) (:goal (done)))
