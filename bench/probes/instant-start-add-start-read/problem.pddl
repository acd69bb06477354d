(define (problem instant-ss-1) (:domain instant-ss)
 (:init (free) (junk) (at 5 (open)) (at 10.001 (not (open))))
 (:goal (and (done1) (done2))))
