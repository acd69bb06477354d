(define (problem dfl1) (:domain dfl)
 (:init (p))
 (:goal (and (g1) (g2))))
