(define (problem numsh1) (:domain numsh)
 (:init (= (x) 0) (= (y) 5) (= (z) 0) (= (w) 0))
 (:goal (and (g1) (g2) (g3) (g4) (g5) (g6) (g7) (g8))))
