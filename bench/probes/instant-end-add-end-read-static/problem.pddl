(define (problem instant-ee-1) (:domain instant-ee)
 (:init (free) (at 4 (w)) (at 6.001 (not (w))))
 (:goal (and (done1) (done2))))
