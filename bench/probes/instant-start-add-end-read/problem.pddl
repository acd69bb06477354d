(define (problem instant-se-1) (:domain instant-se)
 (:init (free) (at 5 (late)) (at 6.001 (not (late))) (at 3 (early)) (at 5.001 (not (early))))
 (:goal (and (done1) (done2))))
