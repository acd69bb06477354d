(define (problem rcp) (:domain rc) (:objects a b c - node)
 (:init (edge a b) (edge b c))
 (:goal (and (loop a) (loop b))))
