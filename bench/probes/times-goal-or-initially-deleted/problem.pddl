(define (problem dc1) (:domain dc) (:init (open) (at 10.00003 (not (open))))
 (:goal (and (done) (or (p) (open)))))
