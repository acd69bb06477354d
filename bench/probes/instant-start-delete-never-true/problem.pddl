(define (problem instant-neg-1) (:domain instant-neg)
 (:init (at 5 (w)) (at 10.001 (not (w))))
 (:goal (and (done1) (done2))))
