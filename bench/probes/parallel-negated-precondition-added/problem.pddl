(define (problem negadd1) (:domain negadd)
 (:init (dummy))
 (:goal (and (g1) (g2))))
