(define (problem instant-imply-1) (:domain instant-imply)
 (:objects i1 i2 - item)
 (:init (at 5 (w1)) (at 6.001 (not (w1))) (at 6 (w2)) (at 7.001 (not (w2))))
 (:goal (and (done) (made i2))))
