(define (problem zs1) (:domain zs) (:init (q) (r) (= (w) 0.2)) (:goal (done)))
