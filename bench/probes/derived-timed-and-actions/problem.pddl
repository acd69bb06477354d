(define (problem tmp) (:domain tm) (:init (here) (at 2 (open)) (at 6 (not (open)))) (:goal (done)))
