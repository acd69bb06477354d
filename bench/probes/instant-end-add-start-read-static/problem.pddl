(define (problem instant-es-static-1) (:domain instant-es-static)
 (:init (free) (at 5 (w1)) (at 6.001 (not (w1))) (at 6 (w2)) (at 7.001 (not (w2))))
 (:goal (and (done1) (done2))))
