(define (problem dc1) (:domain dc) (:init (key) (at 1.00007 (open)) (at 10.00003 (not (open))))
 (:goal (and (done) (or (p) (open)))))
