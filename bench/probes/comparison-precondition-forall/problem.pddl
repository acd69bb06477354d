(define (problem t3) (:domain tanks) (:objects a b - tank) (:init (= (level a) 0) (= (level b) 0)) (:goal (done)))
