(define (problem nrp) (:domain nr) (:objects a b c d - node)
 (:init (edge a b) (edge b c) (edge c d) (edge a c))
 (:goal (and (not (conn a d)) (conn a b))))
