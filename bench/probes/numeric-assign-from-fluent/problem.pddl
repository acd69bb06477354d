(define (problem af1) (:domain af) (:init (= (x) 0) (= (y) 0)) (:goal (done)))
