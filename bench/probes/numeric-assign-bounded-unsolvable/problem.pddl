(define (problem ab1) (:domain ab) (:init (= (x) 0) (= (cap) 3)) (:goal (done)))
