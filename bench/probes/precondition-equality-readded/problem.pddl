(define (problem eqrp) (:domain eqr) (:objects s1 s2 - spot)
 (:init (at s1))
 (:goal (and (at s1) (seen s1) (seen s2))))
