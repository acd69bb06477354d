(define (problem qstat1) (:domain qstat)
 (:init (ok o1) (ok o2))
 (:goal (and (g1) (g2) (g3))))
