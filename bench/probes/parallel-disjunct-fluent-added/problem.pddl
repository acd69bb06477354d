(define (problem disjfl1) (:domain disjfl)
 (:init (p))
 (:goal (and (g1) (g2))))
