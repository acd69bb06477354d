(define (problem dc1) (:domain dc) (:init (at 1.00007 (open)))
 (:goal (and (done) (or (p) (open)))))
