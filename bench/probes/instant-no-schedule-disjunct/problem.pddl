(define (problem instant-or-2) (:domain instant-or)
 (:init (ready) (at 5 (open)) (at 10 (not (open))))
 (:goal (and (done1) (done2))))
