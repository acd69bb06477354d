(define (problem ro1) (:domain ro) (:init (= (x) 0)) (:goal (done)))
