(define (problem instant-ss-static-1) (:domain instant-ss-static)
 (:init (free) (at 5 (open)) (at 10.001 (not (open))))
 (:goal (and (done1) (done2))))
