(define (problem t2) (:domain tanks) (:objects a b - tank) (:init (= (level a) 0) (= (level b) 1)) (:goal (exists (?t - tank) (>= (level ?t) 3))))
