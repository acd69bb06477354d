(define (problem vstat1) (:domain vstat)
 (:init (ok o1))
 (:goal (and (g1) (g2))))
