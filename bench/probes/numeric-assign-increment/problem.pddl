(define (problem ai1) (:domain ai) (:init (= (x) 0)) (:goal (done)))
