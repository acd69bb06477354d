(define (problem dc1) (:domain dc) (:init (= (x) 0) (at 1.00007 (open)) (at 10.00003 (not (open))))
 (:goal (and (done) (open) (not (= (x) 0)))))
