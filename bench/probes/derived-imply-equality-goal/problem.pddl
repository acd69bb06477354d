(define (problem iep) (:domain ie) (:objects x y z - node)
 (:init (at x))
 (:goal (and (imply (marked x) (at z)) (goodpos) (not (same x y)) (same y y))))
