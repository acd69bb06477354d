(define (problem instant-or-1) (:domain instant-or)
 (:init (ready) (at 5 (open)) (at 10.001 (not (open))))
 (:goal (and (done1) (done2))))
