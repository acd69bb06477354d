(define (problem instant-none-1) (:domain instant-none)
 (:init (free) (at 5 (open)) (at 10 (not (open))))
 (:goal (and (done1) (done2))))
