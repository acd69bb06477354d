(define (problem na1) (:domain na) (:init (= (x) 0) (= (y) 0)) (:goal (done)))
