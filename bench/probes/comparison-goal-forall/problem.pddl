(define (problem t1) (:domain tanks) (:objects a b - tank) (:init (= (level a) 0) (= (level b) 1)) (:goal (forall (?t - tank) (>= (level ?t) 2))))
