(define (problem p1) (:domain pcmp) (:init (= (x) 0)) (:goal (done)))
