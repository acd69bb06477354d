(define (problem sfalse1) (:domain sfalse)
 (:init (p))
 (:goal (and (g1) (g2) (g3))))
